// A library for the module loader's tests to load.
extern "C" __attribute__((visibility("default"))) int LoaderProbeAnswer() { return 42; }
