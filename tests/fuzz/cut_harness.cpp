// The in-process cut that the fuzzers and their regression tests run.
