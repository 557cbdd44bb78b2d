#pragma once

#include <memory>

class TForm1;
class TaLog;

// The windows made at start-up, in the order made.
struct StartedWindows
{
    std::unique_ptr<TForm1> mainWindow;
    std::unique_ptr<TaLog> history;
    StartedWindows();
    StartedWindows(StartedWindows &&) noexcept;
    StartedWindows &operator=(StartedWindows &&) noexcept;
    ~StartedWindows();
};

// Start-up steps 3 to 5: the main window (its create handler runs), the
// history window, the language from the suite settings file. Raises what the
// language reading raises; the caller decides whether that ends the program.
StartedWindows StartUp();

// The program entry: start-up, then the message loop until the main window
// closes. An error during start-up goes to the last-chance report and ends
// the program with exit status 1.
int ProgramMain(int argc, char **argv);
