#include "app/ui/DesktopSeams.h"

namespace nv {

// Each part that owns a window of the start-up sequence installs it here.
void installDesktopSeams()
{
}

}
