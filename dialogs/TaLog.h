#pragma once

#include <QDialog>

// The update history window, made once at start-up and kept.
class TaLog final : public QDialog
{
    Q_OBJECT
public:
    explicit TaLog(QWidget *parent = nullptr);
};

extern TaLog *aLog;
