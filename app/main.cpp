#include "TApplication.h"
#include "TTerminationSignals.h"
#include "UMainForm.h"

int main(int argc, char** argv) {
    TTerminationSignals termination; // before the application object starts Qt's threads
    TApplication application(argc, argv);
    termination.QuitOn(application);
    TMainForm MainForm;
    MainForm.show();
    return application.exec();
}
