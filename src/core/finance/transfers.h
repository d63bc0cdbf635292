#pragma once
namespace hl {
}  // namespace hl
