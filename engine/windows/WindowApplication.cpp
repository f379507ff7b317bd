/*
 * Creates a QApplication when the process has none and reports whether the existing application
 * object can show widgets.
 */
#include "engine/windows/WindowApplication.h"

#include <QApplication>

bool CWindowApplication::Ensure()
{
    if (QCoreApplication::instance() == nullptr) {
        // Static, because QApplication keeps references to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "RoderOZ";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives as long as the process
    }
    // False when the instance is a QCoreApplication or QGuiApplication made elsewhere.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
