// The desktop program: everything lives in the shell's application.
#include "ShellApplication.h"

int main(int argc, char** argv)
{
    return ShellApplication::run(argc, argv);
}
