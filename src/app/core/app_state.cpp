// The program's global state record, cleared at start.
#include "app/core/app_state.h"

AppState App;

void ClearAppState()
{
    App = AppState();
}
