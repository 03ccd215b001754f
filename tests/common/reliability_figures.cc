/*
 * Builds one line from the test name and its figures, records each figure as a gtest property,
 * prints the line and, when MORVENTO_FIGURES is set and not empty, appends it to that file.
 */
#include "common/reliability_figures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace morvento::testing {

std::string ReportFigures(std::string_view test, std::initializer_list<Figure> figures) {
  std::string line = "reliability figures: " + std::string(test) + ":";
  // The first figure follows the colon after one space and later ones follow ", ", giving "t:
  // crashes survived 60, records lost 0".
  const char* separator = " ";
  for (const Figure& figure : figures) {
    line += separator + std::string(figure.name) + " " + std::to_string(figure.value);
    separator = ", ";
    std::string property(figure.name);
    // Property names take no spaces: "crashes survived" is recorded as crashes_survived.
    for (char& c : property) {
      if (c == ' ') c = '_';
    }
    ::testing::Test::RecordProperty(property, std::to_string(figure.value));
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (const char* file = std::getenv("MORVENTO_FIGURES"); file != nullptr && *file != '\0') {
    std::ofstream out(file, std::ios::app);
    out << line << '\n';
  }
  return line;
}

}  // namespace morvento::testing
