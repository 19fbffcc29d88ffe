/*
 * Hands the command line to the app and returns its result as the exit code.
 */
#include "app/App.h"

int main(int argc, char** argv) { return hopspire::app::run(argc, argv); }
