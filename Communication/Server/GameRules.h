#pragma once
// What a record is checked against: the digests of the data tree the server was
// given, and for each course and bike the times a real ride can give.
#include <map>
#include <string>
#include <vector>

namespace RankingServer {

struct CCourseRule {
    // Metres the bike must ride from its start to the goal, never more than the game's.
    double rideLength = 0.0;
    // The scenario's time limit: a slower run ends in time-up, never in a delivery.
    int timeLimitMs = 0;

    // The fastest time in milliseconds a bike of this top speed (km/h) can ride the course.
    int FloorMs(int topSpeed) const;
};

// A lower bound of the road length the game builds from a course's centre-line points
// (groups of four: x, height, position along the road, road part kind).
double RoadLengthFloor(const std::vector<double>& coordinates);

struct CGameRules {
    // Entry name to digest text, as the game's digest list holds them.
    std::map<std::string, std::string> digests;
    // By the number the record names as its course: the scenario number.
    std::map<int, CCourseRule> courses;
    // Top speed in km/h by bike number.
    std::map<int, int> bikeTopSpeeds;

    // Reads the data tree under directory (the folder holding "GameData") as the game does.
    // Throws std::runtime_error with the data's own message when the tree cannot be read.
    static CGameRules Load(const std::string& directory);
};

} // namespace RankingServer
