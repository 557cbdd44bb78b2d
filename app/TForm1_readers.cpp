#include "app/TForm1.h"

// Handlers still to be built.
void TForm1::Button1Click() {}
void TForm1::Button2Click() {}
