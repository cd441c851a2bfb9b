#include "explorer/document/halvaran_doc.h"

CHalvaranDoc::CHalvaranDoc() = default;

CHalvaranDoc::~CHalvaranDoc() = default;
