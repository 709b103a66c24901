// The persistent classes whose objects the store's files may hold as object records.
//
// A loading archive creates objects only of these classes, by the class name in the file.
#pragma once

#include "store/CArchive.h"

CClassTable StoreClasses();
