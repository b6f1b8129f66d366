// The program's entry point.
#include "app/event_loop.h"
#include "app/start_up.h"

int main(int argc, char** argv)
{
    if (StartUp(&argc, &argv))
        RunEventLoop();
    ReleaseResources();
    return 0;
}
