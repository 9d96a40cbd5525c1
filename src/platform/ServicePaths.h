#pragma once

// Where each of the maker's services lives on its host. The program builds its addresses from these, the
// local service serves them, and the tests' fake servers answer on them.
namespace ServicePaths {

// On the proxy host.
inline constexpr char ChatProxy[] = "/orvane/openai-proxy/";
inline constexpr char ImageProxy[] = "/orvane/image-proxy/";
inline constexpr char ImageTest[] = "/orvane/image-test/";
inline constexpr char UsageAlert[] = "/orvane/usage-alert/";
inline constexpr char ServerDate[] = "/date/";
inline constexpr char HttpsProbe[] = "/https/";

// On the web host.
inline constexpr char NoticeFile[] = "/updates/orvane-remote.txt";
inline constexpr char RemoteTokenFile[] = "/remote/0001.txt";
inline constexpr char FundingPage[] = "/funding";

} // namespace ServicePaths
