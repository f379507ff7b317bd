#include "engine/windows/WindowApplication.h"

#include <QApplication>

bool CWindowApplication::Ensure()
{
    if (QCoreApplication::instance() == nullptr) {
        // Qt keeps references to argc and argv for the life of the application.
        static int argc = 1;
        static char name[] = "RoderOZ";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // never deleted: Qt allows one application per process
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
