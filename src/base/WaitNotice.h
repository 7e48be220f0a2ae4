#pragma once

#include <functional>

namespace nv {

// The wait notice ("下载数据") shown while a slow operation runs. The core marks the span
// with a WaitNotice object; the desktop installs the functions that show and hide the
// window (nothing is shown without a desktop).
class WaitNotice
{
public:
    WaitNotice();
    ~WaitNotice();
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;

    static void installHandlers(std::function<void()> show, std::function<void()> hide);

private:
    static int& depth();
};

}
