// The translation unit that compiles the test programs' shared precompiled header
// (kds_test_pch in CMakeLists.txt); it has no code of its own.
