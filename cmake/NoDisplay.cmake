# Read by ctest before any test. A test that needs a screen is given its own. The others must find none: without this
# the framework connects to the first display, which may be another test's, and dies when that one closes.
set(ENV{DISPLAY} none)
