#pragma once
// Where the game uploads when no debug switch names another server: the ranking
// server of tools/ranking-server on this machine.
inline constexpr int DefaultRankingPort = 8650;
inline constexpr const char* DefaultRankingHost = "127.0.0.1:8650";
inline constexpr const char* DefaultRankingDirectory = "/cgi-bin/pavek_ranking/";
