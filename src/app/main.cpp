// MEROedit: configuration editor for digital matrix intercoms.

#include "shell/gui/AppStartup.h"

int main(int argc, char* argv[]) { return RunMeroedit(argc, argv); }
