#include "app/TForm1.h"

// Handlers still to be built.
void TForm1::Button3Click() {}
void TForm1::GerarGrfico1Click() {}
