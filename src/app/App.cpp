#include "app/App.h"
namespace hopspire::app {
int run(int, char**) { return 0; }
}
