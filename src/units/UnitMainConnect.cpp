// The database panel's connect command and the table panel's table choice.
#include "UnitMain.h"

void TFormMain::ConnectDatabaseHandlers() {}

void TFormMain::CloseConnection() {}
