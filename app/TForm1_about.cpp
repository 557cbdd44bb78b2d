#include "app/TForm1.h"

#include "dialogs/TForm4.h"
#include "dialogs/TaLog.h"

#include <memory>

void TForm1::Sobre2Click()
{
    // A new box for each opening, freed when it closes; its answer is not used.
    auto box = std::make_unique<TForm4>(this);
    Form4 = box.get();
    box->exec();
}

void TForm1::Histrico1Click()
{
    // The same window every time: what was typed into it is still there.
    if (aLog)
        aLog->exec();
}
