/*
 * Creates the one shared instance on first use; pointers taken before ResetForTests must not be
 * used after it.
 */
#include "game/shell/GameManager.h"

GameManager* GameManager::instance = nullptr;

GameManager* GameManager::Instance() {
  if (!instance) instance = new GameManager();
  return instance;
}

void GameManager::ResetForTests() {
  delete instance;
  instance = nullptr;
}
