#include "app/TForm1.h"

// Handlers still to be built.
void TForm1::Abrir2Click() {}
void TForm1::Salvar1Click() {}
void TForm1::SalvarComo1Click() {}
void TForm1::SaveDeformationFile(const QString &) {}
