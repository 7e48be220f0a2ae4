#pragma once

#include <functional>

namespace nv {

// Tests replace the modal loop of a dialog type: the hook gets the prepared dialog instead
// of the user. One hook per dialog type, shared by every page that opens that type.
template <typename Dialog>
std::function<void(Dialog*)>& modalHook()
{
    static std::function<void(Dialog*)> hook;
    return hook;
}

// Runs the dialog modally, or hands it to the test's hook when one is set.
template <typename Dialog>
void execModal(Dialog& dialog)
{
    if (modalHook<Dialog>())
        modalHook<Dialog>()(&dialog);
    else
        dialog.exec();
}

}
