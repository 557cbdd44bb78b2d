#include "dialogs/TaLog.h"

TaLog *aLog = nullptr;

TaLog::TaLog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aLog"));
    aLog = this;
}
