// Value holder of the component model.
#include "CORBAAny.h"

void CORBAAny::SetShort(short value) noexcept {
  _holdsShort = 1;
  _short = value;
}

int CORBAAny::GetShort(short& value) const noexcept {
  // When no short has been set, the answer is 0 and the caller's variable keeps the value it had
  // before the call.
  if (_holdsShort == 0) return 0;
  value = _short;
  return 1;
}

CORBAAny& operator<<(CORBAAny& any, short value) noexcept {
  any.SetShort(value);
  return any;
}

int operator>>(const CORBAAny& any, short& value) noexcept { return any.GetShort(value); }
