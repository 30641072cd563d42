extern "C" int notAnEntry() { return 0; }
