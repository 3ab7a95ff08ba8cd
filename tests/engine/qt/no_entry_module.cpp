// A library that loads but has no entry point.
extern "C" __attribute__((visibility("default"))) int kdsSomethingElse() {
    return 1;
}
