// A stand-in product module for the line-entry tests: its GetNewID hands back the code named by
// TOVRA_NEW_PRODUCT_ID (as the real module hands back the product it created), or null when
// that variable is not set. Built with and without its window export (PRODUCT_MODULE_NO_WINDOW).
#include <cstdlib>

extern "C" {

#ifndef PRODUCT_MODULE_NO_WINDOW
__attribute__((visibility("default"))) void ShowForm2() { }
#endif

__attribute__((visibility("default"))) const char* GetNewID() { return std::getenv("TOVRA_NEW_PRODUCT_ID"); }
}
