// What the leak checker of the address-sanitizer build is told to ignore, in every test
// executable. None of it is ours to free; anything of this project's still shows up.
// - The X11, GL and D-Bus libraries SDL loads for a window, and SDL's own audio thread, keep a
//   few hundred bytes for the life of the process.
// - The C library's newlocale() keeps the search path it builds when LOCPATH is set (the date
//   tests point LOCPATH at locales compiled for the run).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libX11.so\nleak:libGLX_mesa.so\nleak:libgallium\n"
         "leak:swrast_dri.so\nleak:libLLVM\nleak:libSDL2-2.0.so\nleak:argz_add_sep\n";
}
