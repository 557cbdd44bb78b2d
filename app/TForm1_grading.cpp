#include "app/TForm1.h"

// Handlers still to be built.
void TForm1::edit3Exit() {}
void TForm1::edit4Exit() {}
void TForm1::edit5Exit() {}
void TForm1::ComputeDeformation() {}
