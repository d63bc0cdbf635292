#pragma once
// The tour's prints: the first document of every kind in the company and
// both kinds of order, each through its template, as PDF files.

#include <QString>
#include <QStringList>

namespace hl {

class Database;

// Writes "print_<template>.pdf" into the folder for every document kind
// the company has; returns what could not be printed.
QStringList PrintDocumentsForTour(Database& db, const QString& folder);

}  // namespace hl
