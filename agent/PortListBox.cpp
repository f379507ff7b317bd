/*
 * Keeps the port list current by refilling it each time the list drops down, before Qt shows it.
 */
#include "agent/PortListBox.h"

#include "config/ConfigStore.h"

void CPortListBox::Refill()
{
    clear();
    for (const std::string& port : CConfigStore::ListSerialPorts())
        addItem(QString::fromStdString(port));
    setCurrentIndex(-1);
}

void CPortListBox::showPopup()
{
    Refill();
    QComboBox::showPopup();
}
