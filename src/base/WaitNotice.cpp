/*
 * A shared nesting count shows the notice when the outermost WaitNotice is built and hides it when
 * that one is destroyed; either step is skipped while no handler is installed, though the count
 * still moves.
 */
#include "base/WaitNotice.h"

namespace nv {

namespace {
std::function<void()>& showFn() { static std::function<void()> f; return f; }
std::function<void()>& hideFn() { static std::function<void()> f; return f; }
}

int& WaitNotice::depth()
{
    static int d = 0;
    return d;
}

WaitNotice::WaitNotice()
{
    if (depth()++ == 0 && showFn())
        showFn()();
}

WaitNotice::~WaitNotice()
{
    if (--depth() == 0 && hideFn())
        hideFn()();
}

void WaitNotice::installHandlers(std::function<void()> show, std::function<void()> hide)
{
    showFn() = std::move(show);
    hideFn() = std::move(hide);
}

}
