#pragma once

#include <QObject>
#include <QtTest>
#include <functional>

namespace nv::test {

// Every Qt Test class of the widget suite registers itself with NV_GUI_TEST(Class);
// one executable runs them all on the offscreen platform.
struct GuiTestRegistry
{
    static QList<std::function<QObject*()>>& factories();
    GuiTestRegistry(std::function<QObject*()> f) { factories().append(std::move(f)); }
};

}

#define NV_GUI_TEST(Class) static nv::test::GuiTestRegistry nvRegister##Class([] { return new Class; });
