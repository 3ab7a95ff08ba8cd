// The fuzz build links the readers without the application's container, so nobody is ever
// signed in: the branch-time conversion takes its default zone, as it does before sign-in.

#include "shared/presentation/bloc/user_information_cubit.h"

namespace kds {

std::optional<BranchEntity> signedInBranchOfContainer() {
    return std::nullopt;
}

}  // namespace kds
