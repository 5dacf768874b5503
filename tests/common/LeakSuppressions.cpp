// Sanitizer builds: fontconfig keeps a few bytes of its configuration for the
// life of a process that shows widgets.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
