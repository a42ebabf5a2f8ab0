#include "TApplication.h"
#include "TTerminationSignals.h"
#include "UMainForm.h"

int main(int argc, char** argv) {
    TTerminationSignals termination; // first: a signal from the start on ends the program in order
    TApplication application(argc, argv);
    termination.QuitOn(application);
    TMainForm MainForm;
    MainForm.show();
    return application.exec();
}
