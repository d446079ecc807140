// Field flags, the format ticks' pop-up menu and the generation run.
#include "UnitMain.h"

void TFormMain::ConnectGenerationHandlers() {}
