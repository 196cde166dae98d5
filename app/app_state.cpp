// The typing application's one state object and its reset to the values at program start.
#include "app/app_state.h"

#include "app/random.h"

AppState appState;

void resetAppState() {
    appState = AppState{};
    resetRandom();
}
