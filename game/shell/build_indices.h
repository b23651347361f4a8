#pragma once
// The few build indices the shell itself loads. Every other scene is reached
// by "next", which loads the build index after the running one (build.json).
namespace game {

inline constexpr int kMainMenuIndex = 0;
inline constexpr int kLoadingIndex = 1;
inline constexpr int kFirstStageIndex = 2;

}  // namespace game
