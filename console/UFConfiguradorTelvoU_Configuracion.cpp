// Configuration pages of the main window.
#include "console/UFConfiguradorTelvoU.h"

// Wires this section's components; called by the constructor before FormCreate.
void TFEnabler::PreparaConfiguracion()
{
}
