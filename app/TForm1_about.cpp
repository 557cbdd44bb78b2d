#include "app/TForm1.h"

// Handlers still to be built.
void TForm1::Sobre2Click() {}
void TForm1::Histrico1Click() {}
