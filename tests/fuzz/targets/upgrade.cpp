// What an upgrade reads: the auto-upload dialogue, the provisioning files and the images.
#include <numeric>

#include "host/loader/image_format.h"
#include "lab/tcp_client.h"
#include "lab/tftp_server.h"
#include "pform/application/dsp/loader/converter.h"
#include "pform/application/network/upgrade/image_file.h"
#include "tests/fuzz/whole_telephone.h"

namespace tests::fuzz {
namespace {

/// Each piece is what the client sends before it pauses.
class AutoUpload : public WholeTelephone {
 public:
  AutoUpload() {
    start_registered();
    tftp_.put("app.img", "VELMORA 0207 2009-06-30\r\n");
  }

 private:
  void feed(base::Bytes input) override {
    client_.emplace(server_host, base::Endpoint{kPhone, 7400});
    for (const Piece& piece : pieces_of(input)) {
      client_->send(base::as_text(piece));
      run(20ms);
    }
    run(100ms);
    // A wrong password is answered a second later, and the rest of the input waits behind it.
    for (int tries = 0; tries < 3 && client_->received().ends_with("\n\rPassword:"); ++tries) {
      run(1s);
    }
    client_->close();
  }
  bool can_go_on() override {
    return run_until([this] { return client_->has_ended(); }, 100ms);
  }
  bool understood() override { return !tftp_.requests().empty(); }

  lab::TftpServer tftp_{server_host};
  std::optional<lab::TcpClient> client_;
};

/// The server orders a full upgrade, and the pieces are the files that the telephone then finds.
class Provisioning : public WholeTelephone {
 public:
  Provisioning() : WholeTelephone(lab::Dialect::hxr) { start_registered(); }

 private:
  void feed(base::Bytes input) override {
    const char* const names[] = {"loadrun.ini", "desk/orvpath.ini", "desk/v207/orvfile.ini",
                                 "desk/v207/boot.img"};
    const std::vector<Piece> files = pieces_of(input);
    for (std::size_t i = 0; i < std::min(files.size(), std::size(names)); ++i) {
      tftp_.put(names[i], files[i]);
    }
    const std::string address = kServer.text().c_str();
    server.send(
        kPhone,
        {.payload = {address.begin(), address.end()}, .header_class = 0x0B, .header_code = 0xA3});
    run(120s);
    require(false, "an upgrade ends in a reboot");
  }
  bool understood() override { return tftp_.requests().back() == "desk/v207/boot.img"; }

  lab::TftpServer tftp_{server_host};
};

/// The file is tried as it is, and again with its checksums put right.
class UpgradeImage : public Target {
  bool try_input(base::Bytes input) override {
    accepts(with_right_sums(input));
    return accepts(input);
  }

  static bool accepts(base::Bytes file) {
    constexpr std::pair<orv::ImageType, host::ImageKind> kTypes[] = {
        {orv::ImageType::application, host::ImageKind::application},
        {orv::ImageType::dsp, host::ImageKind::dsp},
        {orv::ImageType::boot, host::ImageKind::boot}};
    bool accepted = false;
    for (const auto& [type, kind] : kTypes) {
      const auto code = orv::check_image_file(orv::read_image_file(file), type);
      const host::ImageReport report = host::inspect_image(file, kind);
      require(!report.fault.empty() || (code && std::ranges::equal(*code, report.programmed)),
              "the telephone programs what orv-image says that it will");
      accepted = accepted || report.fault.empty();
    }
    return accepted;
  }

  static Piece with_right_sums(base::Bytes input) {
    constexpr std::size_t kHeaderStart = 25;
    constexpr std::size_t kSumsStart = kHeaderStart + 20;
    base::ByteReader in(input);
    const auto header = host::ImageHeader::read(in.seek(kHeaderStart));
    const base::Bytes code = in.bytes(header.code_length);
    Piece file(input.begin(), input.end());
    base::ByteWriter out(file);
    out.reserve(kSumsStart);
    out.be32(header.code_length + header.offset + header.destination + header.entry);
    out.be32(std::accumulate(code.begin(), code.end(), std::uint32_t{0}));
    return file;
  }
};

class DspImage : public Target {
  bool try_input(base::Bytes input) override {
    constexpr int kEveryDetail = 4;
    orv::dspld_images images;
    if (orv::dspld_convert_images(images, input) == 0) return false;
    orv::dspi_display_images(images, kEveryDetail);
    return true;
  }
};

const Listed<AutoUpload> kAutoUpload("auto_upload");
const Listed<Provisioning> kProvisioning("provisioning");
const Listed<UpgradeImage> kUpgradeImage("upgrade_image");
const Listed<DspImage> kDspImage("dsp_image");

}  // namespace
}  // namespace tests::fuzz
