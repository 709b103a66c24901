// A module for the loader's tests: one export, and, built with KX_NEEDS_THE_PROGRAM, a call of a
// function that the program it is loaded into does not have.
#ifdef KX_NEEDS_THE_PROGRAM
extern "C" int kxNotInAnyProgram();
#endif

extern "C" __attribute__((visibility("default"))) int kxTestModuleAnswer()
{
#ifdef KX_NEEDS_THE_PROGRAM
    return kxNotInAnyProgram();
#else
    return 42;
#endif
}
