#include "explorer/support/lists.h"

template class Lst<_bstr_t>;
template class Lst<unsigned int>;
