#include "app/TForm1.h"

#include "reports/TForm3.h"

void TForm1::IdentificarPadrodeRelatrios1Click()
{
    TForm3 dialog(this);
    dialog.exec();
}

// Handlers still to be built.
void TForm1::Planilha1Click() {}
void TForm1::GrficodeDeformao1Click() {}
void TForm1::VisualizarImpresso1Click() {}
void TForm1::Imprimir1Click() {}
