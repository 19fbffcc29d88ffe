/*
 * Declares one function that takes main-style arguments and returns an int.
 */
#pragma once

namespace hopspire::app {
int run(int argc, char** argv);
}
