#include "base/Actor.h"

#include "base/AppState.h"

namespace nv {

Actor currentActor()
{
    const AppState& s = appState();
    return Actor::of(s.CurrentUserCode, s.CurrentUserName);
}

}
