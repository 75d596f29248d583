/*
 * Puts the number before a file's last dot: at attempt 2 "a.tar.jpg" becomes "a.tar (2).jpg", and
 * ".profile" becomes ".profile (2)".
 */
#include "frame/pvCollisionName.h"

std::string pvCollisionName(const std::string& name, int attempt, bool isFolder) {
  if (attempt <= 1) return name;
  const std::string number = " (" + std::to_string(attempt) + ")";
  const size_t dot = isFolder ? std::string::npos : name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}
